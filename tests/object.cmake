# Tests of the object area.
