cmake_minimum_required(VERSION 3.25)
# Runs each generator into an empty folder and compares what they draw with the
# committed images: the same set of files, each the same to the byte.
# Arguments: TOOLS (the generators), COMMITTED (the folders of the committed images),
# OUTPUT (a scratch folder, emptied first).
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
foreach(tool IN LISTS TOOLS)
    execute_process(COMMAND ${tool} ${OUTPUT} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${tool} failed: ${result}")
    endif()
endforeach()

set(committed_files "")
foreach(folder IN LISTS COMMITTED)
    file(GLOB images RELATIVE ${folder} ${folder}/*)
    foreach(image IN LISTS images)
        list(APPEND committed_files ${image})
        if(NOT EXISTS ${OUTPUT}/${image})
            message(FATAL_ERROR "no generator draws ${folder}/${image}")
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${folder}/${image}
            ${OUTPUT}/${image} RESULT_VARIABLE different)
        if(different)
            message(FATAL_ERROR "${image} as drawn differs from ${folder}/${image}")
        endif()
    endforeach()
endforeach()

file(GLOB drawn RELATIVE ${OUTPUT} ${OUTPUT}/*)
foreach(image IN LISTS drawn)
    if(NOT image IN_LIST committed_files)
        message(FATAL_ERROR "${image} is drawn but not committed")
    endif()
endforeach()
list(LENGTH committed_files count)
message(STATUS "${count} images reproduced")
