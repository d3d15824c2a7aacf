# What keeps the build quick without changing what it checks: ccache when it is installed, a
# faster linker, the common system headers precompiled once and shared by every library and
# program, unity builds (a library's or test program's sources compiled a few at a time as one
# translation unit), and a leaner sanitizer build (-O1, line tables only). sv_speed_up_targets() applies
# the per-target parts to every target of the tree, so new folders need nothing of their own.

option(SV_UNITY "Compile the sources of each library and test program in batches (unity build)" ON)
set(SV_UNITY_BATCH_SIZE 10 CACHE STRING "Sources per unity batch")
option(SV_PCH "Precompile the common system headers (Qt, GoogleTest, pugixml, the standard library)" ON)
set(SV_LINKER "auto" CACHE STRING "Linker for -fuse-ld (auto: mold, then lld, else the default)")

# ccache: used when installed and no launcher was given. Precompiled headers are cacheable only
# with these sloppiness settings, so a given ccache launcher gets them too.
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(SV_CCACHE ccache)
  if(SV_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${SV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${SV_CCACHE})
  endif()
endif()
foreach(_lang IN ITEMS C CXX)
  if(CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_${_lang}_COMPILER_LAUNCHER env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_${_lang}_COMPILER_LAUNCHER})
  endif()
endforeach()

# The linker: mold or lld link the test programs several times faster than ld.bfd.
if(SV_LINKER STREQUAL "auto")
  include(CheckLinkerFlag)
  foreach(_ld IN ITEMS mold lld)
    check_linker_flag(CXX -fuse-ld=${_ld} SV_HAVE_LD_${_ld})
    if(SV_HAVE_LD_${_ld})
      add_link_options(-fuse-ld=${_ld})
      break()
    endif()
  endforeach()
elseif(SV_LINKER)
  add_link_options(-fuse-ld=${SV_LINKER})
endif()

# The sanitizer build: -O1 keeps every check of both sanitizers and is what their documentation
# advises; line tables (-g1) are all their stack traces need.
if(SV_SANITIZE)
  foreach(_config IN ITEMS RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "-O[0-9s]|-g[0-9]?( |$)" "" _flags "${CMAKE_CXX_FLAGS_${_config}}")
    set(CMAKE_CXX_FLAGS_${_config} "-O1 -g1 ${_flags}")
    set(CMAKE_C_FLAGS_${_config} "-O1 -g1 ${_flags}")
  endforeach()
endif()

# The headers most translation units include, precompiled once for the libraries and programs:
# the standard library and pugixml, built by a small object library and reused by each of them.
# Qt stays out: its keywords (emit, signals, slots) would reach files that do not include it.
# Tests and benchmarks compile without one: their unity batches are large, and loading a
# 100 MB header into each cost more than it saved.
set(_sv_pch_common
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view>
  <unordered_map> <utility> <vector>
  <pugixml.hpp>)

function(_sv_pch_target name)
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "")
  endif()
  add_library(${name} OBJECT ${_src})
  # Position-independent like the code that reuses it (Qt asks for -fPIC), or GCC refuses it.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${_sv_pch_common})
endfunction()

if(SV_PCH)
  _sv_pch_target(sv_pch_code pugixml::pugixml)
endif()

# Every C++ target below `dir`, recursively.
function(_sv_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _sv_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The kind of a target: "bench" (links Google Benchmark), "test" (links GoogleTest, directly or
# through the test support library) or "code".
function(_sv_target_kind target out)
  get_target_property(_links ${target} LINK_LIBRARIES)
  set(_kind code)
  if(_links)
    foreach(_lib IN LISTS _links)
      if(_lib MATCHES "^benchmark::")
        set(_kind bench)
        break()
      elseif(_lib MATCHES "^(GTest::|sv_test_support$|sv_test_main$)")
        set(_kind test)
      endif()
    endforeach()
  endif()
  set(${out} ${_kind} PARENT_SCOPE)
endfunction()

# Sources that define a file-local name another source of their target defines too, or give a
# class of their own a member of a file-local type (GCC warns about that in an included file):
# they compile on their own in a unity build. File-local names in a new source should differ
# from those of its neighbours, so it needs no entry here.
set(_sv_unity_alone
  platform/vexilon/codecs/ImageDocument.cpp platform/vexilon/codecs/TiffAppendFile.cpp
  engine/SessionLog.cpp engine/clsProcBarcode.cpp
  platform/vexilon/barcodes/Pdf417Candidates.cpp platform/vexilon/codecs/GifEncoder.cpp
  platform/vexilon/codecs/PdfWriter.cpp platform/vexilon/objects/RasterOps.cpp
  processing/MacroTokens.cpp processing/ProcessingHelpers.cpp processing/SourceList.cpp
  reports/ExceptionsDump.cpp reports/ReportWriter.cpp reports/SessionLogReport.cpp reports/SessionReport.cpp
  tests/panels/BarcodePanels_test.cpp tests/platform/automation/VbSemantics_test.cpp
  tests/platform/ipc/SocketFolder_test.cpp tests/platform/vbscript/Dynamic_test.cpp
  tests/platform/vbscript/RegExp_test.cpp tests/platform/vbscript/ScriptRules_test.cpp
  tests/platform/vexilon/WriterPageAppend_test.cpp tests/platform/vexilon/WriterTiff_test.cpp
  tests/processing/clsMacros_test.cpp)
list(TRANSFORM _sv_unity_alone PREPEND ${PROJECT_SOURCE_DIR}/)

function(_sv_unity_target target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SV_UNITY_BATCH_SIZE})
  get_target_property(_sources ${target} SOURCES)
  foreach(_src IN LISTS _sources)
    if(_src IN_LIST _sv_unity_alone)
      set_source_files_properties(${_src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Test code is compiled with -O1: the code under test keeps the build's own optimisation, while
# GoogleTest's expanded macros compile far quicker than at -O3. Benchmarks keep it. In the
# sanitizer build test code is compiled with -O0 (a third quicker again, still instrumented);
# the warnings that need optimisation still come from the Release build's -O1.
function(sv_speed_up_targets dir)
  _sv_collect_targets(${dir} _targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(_t MATCHES "^sv_pch_")
      continue()
    endif()
    _sv_target_kind(${_t} _kind)
    if(_kind STREQUAL "test")
      if(SV_SANITIZE)
        target_compile_options(${_t} PRIVATE -O0)
      else()
        target_compile_options(${_t} PRIVATE -O1)
      endif()
    endif()
    # Benchmarks stay one source per unit: they are few and build only in the Release build.
    if(SV_UNITY AND NOT _kind STREQUAL "bench")
      _sv_unity_target(${_t})
    endif()
    if(SV_PCH AND _kind STREQUAL "code")
      target_precompile_headers(${_t} REUSE_FROM sv_pch_code)
    endif()
  endforeach()
endfunction()
