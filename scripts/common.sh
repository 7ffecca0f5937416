# Shared by ./run and ./test: install what is missing and build.

# The Debian packages that building and running Kvizard needs.
kvizard_packages=(cmake make g++ qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-liberation)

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

# Configures and builds the project in folder $1 with build type $2.
build_project() {
    local dir=$1 type=$2
    shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
