# Tests of the serial component and the link session.
orvane_add_test(test_serial SOURCES test_serial.cpp sessionfixture.h LIBS orvane_link)
orvane_add_test(test_session SOURCES test_session.cpp sessionfixture.h LIBS orvane_link)
orvane_add_test(test_serial_pty SOURCES test_serial_pty.cpp sessionfixture.h LIBS orvane_link)
