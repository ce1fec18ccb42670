# An old settings file found at start-up is converted behind the notice: the
# bar shows its sections and buttons, Quillbay.ini holds them, and the old
# file is gone.
file Tidewell.ini "[Options]\r\nEnableSound=0\r\nSectionNum=2\r\nLastSection=2\r\nSection1Name=Tools\r\nSection1Size=0\r\nSection2Name=Games\r\n[Buttons]\r\nButton1Path=/bin/sh\r\nButton1Section=1\r\nButton1Text=Shell\r\nButton2Path=Mail.lnk\r\nButton2Section=2\r\nButton2Tooltip=Mail\r\nButton2Text=Mail\r\nButton3Path=/bin/true\r\nButton3Section=0\r\n"
start
get fConvert.Loaded
get SectionCount
get SectionSize(1)
get ButtonCount
get buttonObj(0).Caption
get buttonObj(1).Caption
get buttonObj(1).Picture
cat Tidewell.ini
cat Quillbay.ini
