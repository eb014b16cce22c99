# Copies every file of the folder SOURCE into the folder TARGET where TARGET has no file of that name yet, so
# the catalogues a user has edited beside the program survive every build.
# cmake -DSOURCE=<folder> -DTARGET=<folder> -P copy_missing.cmake
if(NOT DEFINED SOURCE OR NOT DEFINED TARGET)
    message(FATAL_ERROR "copy_missing.cmake needs SOURCE and TARGET")
endif()
file(MAKE_DIRECTORY "${TARGET}")
file(GLOB_RECURSE shipped RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS shipped)
    if(NOT EXISTS "${TARGET}/${name}")
        get_filename_component(folder "${TARGET}/${name}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${SOURCE}/${name}" "${TARGET}/${name}")
    endif()
endforeach()
