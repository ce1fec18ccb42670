# A second copy brings the running one to the front and ends at once,
# without writing the settings file.
previnstance
start
get Form1.Visible
get Form1.Caption
cat Quillbay.ini
