# Tests of the stage area.
