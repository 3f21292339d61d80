# Benchmarks of the graphics area.
