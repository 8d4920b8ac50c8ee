# Tests of the serial component and the link session.
