# Window layer sources still being written carry the suffix .cpp.wip; a build
# configured with -DVQ_MFC_WND_WIP=ON compiles them too.
if(VQ_MFC_WND_WIP)
  file(GLOB _mfl_wnd_wip CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/wnd/*.cpp.wip ${CMAKE_CURRENT_SOURCE_DIR}/gdi/*.cpp.wip)
  set_source_files_properties(${_mfl_wnd_wip} PROPERTIES LANGUAGE CXX)
  target_sources(MfcLayer80U PRIVATE ${_mfl_wnd_wip})
endif()
