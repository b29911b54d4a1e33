# Benchmark of quenlith against other Python graph libraries; run it with `make bench` or `python -m bench.run`.
