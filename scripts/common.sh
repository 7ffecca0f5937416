# Shared by ./run and ./test: install what is missing and build.

# The Debian packages that building, running and testing Kvizard need:
# libxlsxwriter (found through pkg-config) for the XLSX exports; Qt Charts
# for the results window's charts, whose CMake files need Qt OpenGL's, which
# Debian 12 keeps apart from qt6-base-dev; ICU (found through pkg-config)
# for comparing students' names; libxml2 (found through pkg-config) for the
# HTML of imported questions; unzip and poppler-utils (pdftotext) for
# the tests that read the exports and the printed PDFs back; locales for
# the Russian locale that the writers' tests run under; Qt SQL's
# PostgreSQL driver and libpq (found through pkg-config, for turning a
# postgresql:// address into keywords) for a school's server (Qt SQL's
# headers come with qt6-base-dev). The server itself is the tests' alone
# (scripts/test-server).
kvizard_packages=(cmake make g++ pkgconf qt6-base-dev qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev libicu-dev
                  libxml2-dev qt6-translations-l10n fonts-dejavu-core fonts-liberation unzip poppler-utils locales
                  libqt6sql6-psql libpq-dev)

# What scripts/bench needs besides: Google Benchmark, simdjson for the
# floor that --report is measured against, Python for the generators.
kvizard_bench_packages=(libbenchmark-dev libsimdjson-dev python3)

# Installs the packages that are not installed yet: as root with apt-get,
# otherwise through sudo; without either, prints the line to run and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local apt=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    else
        echo "Kvizard needs these packages; install them first with:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# Makes a locale such as ru_RU.UTF-8 where the system lacks it (Debian's
# locales package has its data; localedef compiles it), as root or through
# sudo; without either, prints the line to run and fails.
ensure_locale() {
    local name=$1 language=${1%%.*}
    locale -a 2>/dev/null | grep -qix "${language}\.utf-\?8" && return 0
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i "$language" -f UTF-8 "$name"
    elif command -v sudo >/dev/null 2>&1; then
        sudo localedef -i "$language" -f UTF-8 "$name"
    else
        echo "The tests need the locale $name; make it first with:" >&2
        echo "  localedef -i $language -f UTF-8 $name" >&2
        return 1
    fi
}

# Configures and builds the project with a preset of CMakePresets.json
# (release, debug, asan, tsan, fuzz, bench, package); more arguments go to
# the configure step.
build_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
}

# Runs the tests of a preset's build, as many at once as there are cores.
test_preset() {
    ctest --preset "$1" -j "$(nproc)"
}
