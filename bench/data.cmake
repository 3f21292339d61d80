# Benchmarks of the data area.
