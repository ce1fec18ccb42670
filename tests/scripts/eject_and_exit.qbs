# The eject button, the tray icon and a system button on a 95-family host
# whose CD-ROM drive answers late: a click on the icon restores the shaded
# bar, then shut down ejects what holds a medium and asks to exit.
family 95
drive a 2 1457664
drive d 5 650000000
drivelate d 3
lasterror OpenProcessToken 5
start
get MinBut.Caption
MinBut_MouseDown 2 0 0 0
get MinBut.Caption
MinBut_MouseDown 1 0 0 0
Form_Click
frmTray.Form_MouseMove 0 0 513 0
get WindowShade
frmTray.Form_MouseMove 0 0 514 0
get WindowShade
set IsNT 1
set EjectAll 1
buttonShutdown_Click
