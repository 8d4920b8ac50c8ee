# Tests of the pure link logic.
