"""The demo content generator, one module per kind of asset; generate.py beside this package
runs it."""
