# Benchmarks of the object area.
