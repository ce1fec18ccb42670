# Drives plugged in and pulled out while the bar runs, and refusals told.
# The bar starts with a floppy drive (a) and a CD-ROM drive (d), d saved as
# the drive to show.
file Quillbay.ini "[Options]\r\nEjectDefault=d\r\nEnableSound=0\r\n"
drive a 2 1457664
drive d 5 650000000
start
get MinBut.Caption
# A stick plugged in after start-up is in the list at the next use, after d.
drive e 2 16000000000
MinBut_MouseDown 2 0 0 0
get MinBut.Caption
get EjectDriveCount
# A file is still open on the stick: the user is told which drive and why.
refuse eject e "Error unmounting /dev/sdb1: target is busy"
MinBut_MouseDown 1 0 0 0
# The stick is pulled out: the button, at its next use, shows the first
# drive and ejects nothing the user did not see named.
undrive e
MinBut_MouseDown 1 0 0 0
get MinBut.Caption
get EjectDriveCount
MinBut_MouseDown 1 0 0 0
# Eject-all before a restart: one message for every drive that stays, then
# the restart refused in the service's words.
drive e 2 16000000000
refuse eject a "Not authorized to perform operation"
refuse eject e "Error unmounting /dev/sdb1: target is busy"
refuse exitwindows "Operation inhibited by \"editor\", reason is \"saving\"."
set EjectAll 1
buttonRestart_Click
# A shut-down that is not refused says nothing.
buttonShutdown_Click
set EjectAll 0
refuse exitwindows "Logout has been locked down"
buttonLogoff_Click
call SaveSettings
ini Quillbay.ini Options EjectDefault
