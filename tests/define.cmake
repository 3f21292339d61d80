# Tests of the define area.
