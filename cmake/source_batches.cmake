# Batches of source files compiled as one: most of a file's compile is parsing the same Qt, GStreamer, JSON and
# QtTest headers and instantiating the same templates, so a batch of eight costs little more than one file, and a
# cold build on a small machine takes a fraction of the time.
#
# CMake's own unity build does the same, but its batch files name their files by absolute path: a clone in another
# folder (as CI makes) then has batch files of other contents and compiles every batch anew instead of taking it
# from the compiler cache. These batch files name their files by a path relative to the batch file itself, the same
# in every clone whose build folder sits at the same place in it (build/, as the scripts make it).
#
# The files of a batch share one unnamed namespace: a helper that two files need lives once, in a header (a clash is
# a compile error, never a silent mix-up of two helpers with one signature). A file with compile definitions,
# options or include folders of its own compiles alone, as does one marked SKIP_UNITY_BUILD_INCLUSION.
# -DVELMORA_UNITY_BUILD=OFF compiles every file alone (a quicker rebuild after one edit).

option(VELMORA_UNITY_BUILD "Compile the app's libraries and the test programs in batches of files" ON)

# True when `source` (absolute) of `target` must compile alone.
function(velmora_compiles_alone out_var target source)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
            SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY)
        get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
        if(value)
            set(${out_var} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# velmora_compile_in_batches(<target> <files per batch>): the target's C++ files compile in batches, each file listed
# still (for moc and editors) but compiled through its batch. Call it once the target has all its files and their
# properties.
function(velmora_compile_in_batches target size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    if(NOT VELMORA_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batch_dir ${binary_dir}/${target}_batches)
    set(batched)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cxx|cc)$" OR source MATCHES "\\$<")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            get_source_file_property(generated ${source} TARGET_DIRECTORY ${target} GENERATED)
            if(generated)
                set(source ${binary_dir}/${source})
            else()
                set(source ${source_dir}/${source})
            endif()
        endif()
        cmake_path(NORMAL_PATH source)
        velmora_compiles_alone(alone ${target} ${source})
        if(NOT alone)
            list(APPEND batched ${source})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES batched)
    list(LENGTH batched count)
    if(count LESS 2)
        return()
    endif()

    set(batch_files)
    set(index 0)
    while(batched)
        list(SUBLIST batched 0 ${size} members)
        list(LENGTH members taken)
        list(LENGTH batched left)
        if(taken EQUAL left)
            set(batched)
        else()
            list(SUBLIST batched ${taken} -1 batched)
        endif()
        set(content "// Compiles these files as one (cmake/source_batches.cmake).\n")
        foreach(member IN LISTS members)
            file(RELATIVE_PATH relative ${batch_dir} ${member})
            string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        set(batch_file ${batch_dir}/batch_${index}.cpp)
        # Written only when it changes, so that a new configure rebuilds nothing.
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
        list(APPEND batch_files ${batch_file})
        set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR index "${index} + 1")
    endwhile()
    target_sources(${target} PRIVATE ${batch_files})
    # moc's and the type registrations' generated files are the target's own; the batch files are not moc's.
    set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()
