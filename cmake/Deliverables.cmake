# The four deliverables. Each plug-in exports only its three entry points (version script); the
# static libraries linked into it stay private, so fiskel and entrak in one host never share globals.

set(FISKEL_STUB "${PROJECT_BINARY_DIR}/deliverable_stub.cpp")
if(NOT EXISTS "${FISKEL_STUB}")
  file(WRITE "${FISKEL_STUB}" "// Entry points are added to each deliverable by its own folder.\n")
endif()

# fiskel_plugin(<target> <map file> SOURCES files... LIBS targets...)
function(fiskel_plugin target map)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${P_SOURCES})
  target_compile_options(${target} PRIVATE ${FISKEL_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/${map}"
    "LINKER:--exclude-libs,ALL"
    "LINKER:--no-undefined")
  # The state-registration library is loaded by file name: the plug-in's own folder is searched for it.
  set_target_properties(${target} PROPERTIES
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/${map}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

set(FISKEL_PLUGIN_LIBS
  assessment efd_v002_004 efd_v005_009 efd_v010_014 efd_v015_018 efd_engine
  declarations frame frame_shared contracts platform_report platform_ui platform_i18n platform_db platform_soap platform_text)

fiskel_plugin(fiskel fiskel.map
  SOURCES plugins/fiskel/FiskelPlugin.cpp
  LIBS ${FISKEL_PLUGIN_LIBS})

set(ENTRAK_PLUGIN_LIBS
  categories frame_shared contracts platform_report platform_ui platform_i18n platform_db platform_soap platform_text)

fiskel_plugin(entrak entrak.map
  SOURCES plugins/entrak/EntrakPlugin.cpp plugins/entrak/JanelaPrincipal.cpp
  LIBS ${ENTRAK_PLUGIN_LIBS})

# The outside state-registration library, loaded by file name at each check.
add_library(DllInscE32 SHARED ${FISKEL_STUB})
target_link_libraries(DllInscE32 PRIVATE platform_statereg)
