# Writes a crowded desktop's data folder into FOLDER (cmake -DFOLDER=… -P CrowdedDesktop.cmake):
# 200 applications from A to Z, several sorting just before and after the tests' "Sketchpad",
# some opening text, images or music, and system-wide defaults for those, as a user's machine
# has them. The test environment puts it into XDG_DATA_DIRS, so a test that reads the machine's
# desktop instead of its own meets these on every machine.
cmake_minimum_required(VERSION 3.25)
set(stems Abacus Atlas Beacon Bramble Cobalt Cinder Delta Driftwood Ember Echo Falcon Fjord
    Garnet Glacier Harbor Heron Indigo Ivory Juniper Jasper Kestrel Kiln Lumen Lantern Meridian
    Mosaic Nimbus Nectar Orchid Onyx Prism Pebble Quartz Quill Raven Ripple Scribble Skein
    Sketchbook Skyline Slate Summit Tundra Thistle Umber Vertex Willow Xenon Yarrow Zephyr)
# Each stem in four kinds: "<word>:<types, comma-separated>".
set(kinds "Notes:text/plain" "Viewer:image/png,image/jpeg" "Player:audio/mpeg" ":")
set(applications ${FOLDER}/applications)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${applications})
set(count 0)
foreach(stem IN LISTS stems)
    foreach(kind IN LISTS kinds)
        string(REGEX REPLACE ":.*" "" word "${kind}")
        string(REGEX REPLACE "^[^:]*:" "" types "${kind}")
        string(REPLACE "," ";" types "${types}")
        string(STRIP "${stem} ${word}" name)
        string(TOLOWER "${name}" id)
        string(REPLACE " " "-" id "${id}")
        set(entry "[Desktop Entry]\nType=Application\nName=${name}\nComment=One of the crowded desktop's applications\nExec=true %F\nCategories=Utility;\n")
        if(types)
            string(APPEND entry "MimeType=${types};\n")
        endif()
        file(WRITE ${applications}/${id}.desktop "${entry}")
        math(EXPR count "${count} + 1")
    endforeach()
endforeach()
if(NOT count EQUAL 200)
    message(FATAL_ERROR "the crowded desktop holds ${count} applications, not 200")
endif()
# Written last: the build takes it for the whole folder.
file(WRITE ${applications}/mimeapps.list
    "[Default Applications]\ntext/plain=atlas-notes.desktop\nimage/png=atlas-viewer.desktop\naudio/mpeg=atlas-player.desktop\n")
