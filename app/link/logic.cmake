add_library(orvane_logic STATIC
  linkstate.h
  ecuframe.h
  editors.h editors.cpp
  identification.h identification.cpp
  livedecode.h livedecode.cpp
  pacing.h pacing.cpp
  servicemode.h servicemode.cpp
  switches.h switches.cpp
  tachometer.h tachometer.cpp
  turbotable.h turbotable.cpp
)
set_target_properties(orvane_logic PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
target_include_directories(orvane_logic PUBLIC ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(orvane_logic PUBLIC orvane_common)
