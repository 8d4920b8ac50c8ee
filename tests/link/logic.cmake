# Tests of the pure link logic.
orvane_add_test(test_link_logic
  SOURCES
    test_livedecode.cpp
    test_identification.cpp
    test_editors.cpp
    test_turbotable.cpp
    test_servicemode.cpp
  LIBS orvane_logic)
