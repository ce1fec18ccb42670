# The bar starts on an empty folder with its defaults and writes them to
# Quillbay.ini when it is closed.
start
close
cat Quillbay.ini
