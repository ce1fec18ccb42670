# The options panel slides out beside the bar, its shade mode acts at once,
# and closing it stores the boxes: six keys at once, the rest with the next
# whole save.
file Quillbay.ini "[Options]\r\nEnableSound=0\r\nWindowLeft=2500\r\nWindowWidth=1600\r\n"
start
trace on move
oButton_Click
trace off move
get OptionsOpen
get frmOptions.Check4.Value
get frmOptions.Option1(0).Value
set frmOptions.Check4.Value 0
set frmOptions.Check6.Value 1
frmOptions.Option1_Click 1
get WindowShadeMode
get frmOptions.Option1(0).Value
oButton_Click
get frmOptions.Loaded
get EnableSystemButtons
get buttonRestart.Visible
ini Quillbay.ini Options EnableSystemButtons
ini Quillbay.ini Options EjectAll
ini Quillbay.ini Options WindowShadeMode
close
ini Quillbay.ini Options EjectAll
ini Quillbay.ini Options WindowShadeMode
