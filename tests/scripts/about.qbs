# The about window opens centred from the bar's "?" button, its Help button
# rolls it open in 200-twip steps and closed again, its Tour button opens the
# tour, and Escape closes both.
screen 19200 14400
start
aButton_Click
get frmAbout.Caption
get frmAbout.Left
get frmAbout.Top
get frmAbout.Height
get frmAbout.helpLine(8).Caption
trace on move
trace on sleep
frmAbout.Command1_Click
frmAbout.Command1_Click
trace off all
frmAbout.Command3_Click
get frmTour.Caption
get frmTour.Picture1.Picture
get frmTour.noteHeading(0).Caption
get frmTour.noteText(5).Caption
frmTour.Form_KeyDown 27 0
frmAbout.Form_KeyDown 27 0
get frmAbout.Loaded
close
