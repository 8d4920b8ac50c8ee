add_library(orvane_link STATIC
  linkstate.h
)
set_target_properties(orvane_link PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(orvane_link PUBLIC ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(orvane_link PUBLIC Qt6::Core Qt6::SerialPort orvane_logic orvane_common)
