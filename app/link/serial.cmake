add_library(orvane_link STATIC
  linkstate.h
  mscom.h mscom.cpp
  configfolder.h configfolder.cpp
  portresolver.h portresolver.cpp
  serialport.h serialport.cpp
  fakeserial.h fakeserial.cpp
  messages.h messages.cpp
  linksession.h linksession.cpp
)
target_include_directories(orvane_link PUBLIC ${CMAKE_SOURCE_DIR}/app)
# Widgets: the session works on the window's controls and shows its boxes.
target_link_libraries(orvane_link PUBLIC Qt6::Core Qt6::Widgets Qt6::SerialPort orvane_logic
  orvane_common)
