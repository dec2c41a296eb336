# Builds tests/consumer/ReadFile.cpp with nothing but the compiler and
# `pkg-config --cflags --libs tavoli`, then runs it on a sample picture.
# cmake -DPREFIX=... -DCXX=... -DCXX_FLAGS=... -DSOURCE=... -DOUTPUT=... -DSAMPLE=... -P this
file(GLOB_RECURSE pc_files "${PREFIX}/*/tavoli.pc")
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
execute_process(COMMAND pkg-config --cflags --libs tavoli OUTPUT_VARIABLE flags
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
string(REGEX MATCH "-L([^ ;]+)" libdir_flag "${flags}")
execute_process(COMMAND ${CXX} -std=c++20 ${extra} ${SOURCE} -o ${OUTPUT} ${flags}
  -Wl,-rpath,${CMAKE_MATCH_1} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OUTPUT} ${SAMPLE} COMMAND_ERROR_IS_FATAL ANY)
