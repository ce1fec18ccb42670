# The bar on the right-hand one of two monitors: it stays there, shades to
# that monitor's outer edge with its strip, and comes back restored onto the
# primary monitor, at the same place, when its own one is unplugged.
monitor 0 0 19200 14400 primary
monitor 19200 0 19200 14400
file Quillbay.ini "[Options]\r\nEnableSound=0\r\nWindowLeft=25000\r\nWindowTop=3000\r\nWindowShadeMode=1\r\n"
start
get Form1.Left
get Form1.Screen.Left
Form_Click
get Form1.Left
get Form2.Left
get Form1.Screen.Left
unplug 19200 0
get WindowShade
get Form1.Left
get Form1.Screen.Left
close
