# The end-to-end suite runs the real libtarquen.so through its exports: it loads the library with
# dlopen from TQ_LIBRARY (set for every test), so that it builds even while the library does not.
if(TARGET tq_e2e_tests)
  target_link_libraries(tq_e2e_tests PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(tq_e2e_tests PRIVATE "TQ_NM=\"${CMAKE_NM}\"")
  # Captions are recorded as the demo host records them.
  target_sources(tq_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/hosts/CaptionLog.cpp)
  target_link_libraries(tq_e2e_tests PRIVATE ${X11_Xtst_LIB})
endif()

# The Qt example host's suite drives the example's window in its own process and runs the example.
if(TARGET tq_qt_tests)
  find_package(Qt6 COMPONENTS Test REQUIRED)
  target_link_libraries(tq_qt_tests PRIVATE tarquen_qt_player Qt6::Test)
  target_compile_definitions(tq_qt_tests PRIVATE "TQ_QT_EXAMPLE=\"$<TARGET_FILE:tarquen-qt>\"")
  add_dependencies(tq_qt_tests tarquen-qt)
endif()

# The dependency loader's suite loads a chain of three small libraries (top needs middle, which
# needs leaf) from a folder of their own, which its child test puts on LD_LIBRARY_PATH.
if(TARGET tq_mf_sources_tests)
  set(chain_dir ${CMAKE_CURRENT_BINARY_DIR}/chain-libraries)
  set(previous)
  foreach(name leaf middle top)
    add_library(tq_chain_${name} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/libraries/${name}.c)
    set_target_properties(tq_chain_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${chain_dir} SKIP_BUILD_RPATH ON)
    if(previous)
      target_link_libraries(tq_chain_${name} PRIVATE ${previous})
    endif()
    set(previous tq_chain_${name})
  endforeach()
  # The same chain with a middle library that names its own folder to find the leaf in.
  add_library(tq_chain_middle_runpath SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/libraries/middle.c)
  add_library(tq_chain_top_runpath SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/libraries/top.c)
  target_link_libraries(tq_chain_middle_runpath PRIVATE tq_chain_leaf)
  target_link_libraries(tq_chain_top_runpath PRIVATE tq_chain_middle_runpath)
  set_target_properties(tq_chain_middle_runpath PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${chain_dir} BUILD_RPATH "\$ORIGIN")
  set_target_properties(tq_chain_top_runpath PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${chain_dir} SKIP_BUILD_RPATH ON)
  add_dependencies(tq_mf_sources_tests tq_chain_top tq_chain_top_runpath)
  target_compile_definitions(tq_mf_sources_tests PRIVATE "TQ_CHAIN_LIBRARIES=\"${chain_dir}\"")
endif()

# The corpus suite plays real media of other projects, fetched from their Debian source packages
# by its setup step (a network fetch once per build tree, then kept), with the reliability
# suite's host.
if(TARGET tq_corpus_tests)
  target_sources(tq_corpus_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reliability/ReliabilityTest.cpp)
  target_link_libraries(tq_corpus_tests PRIVATE ${CMAKE_DL_LIBS})
endif()
