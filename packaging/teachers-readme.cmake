# Makes the README for teachers that the package carries from the
# project's README.md: the introduction, "Installing for a school", and
# everything from "For teachers" up to "For developers".
#   cmake -DREADME=README.md -DOUTPUT=README.md -P teachers-readme.cmake

file(READ ${README} text)

# The text from the heading `from` (or the start) up to the heading `to`.
function(readme_part from to result)
    set(begin 0)
    if(from)
        string(FIND "${text}" "\n${from}\n" begin)
        if(begin EQUAL -1)
            message(FATAL_ERROR "${README} has no heading \"${from}\"")
        endif()
        math(EXPR begin "${begin} + 1")
    endif()
    string(SUBSTRING "${text}" ${begin} -1 rest)
    string(FIND "${rest}" "\n${to}\n" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "${README} has no heading \"${to}\" after \"${from}\"")
    endif()
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${end} part)
    set(${result} "${part}" PARENT_SCOPE)
endfunction()

readme_part("" "## Set-up" introduction)
readme_part("## Installing for a school" "## What it looks like" installing)
readme_part("## For teachers" "## For developers" teachers)
string(STRIP "${introduction}${installing}${teachers}" readme)
file(WRITE ${OUTPUT} "${readme}\n")
