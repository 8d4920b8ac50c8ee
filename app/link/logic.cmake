add_library(orvane_logic STATIC
  linkstate.h
)
set_target_properties(orvane_logic PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
target_include_directories(orvane_logic PUBLIC ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(orvane_logic PUBLIC orvane_common)
