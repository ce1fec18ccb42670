# The bar in the language LANGUAGE names: captions, tooltips (one both hosts
# word alike) and menus from the catalog, a new section's default name as
# the user would have typed it in that language, and the file's keys
# untouched.
env LANGUAGE de
start
get Form1.oButton.ToolTipText
get Form1.buttonRestart.ToolTipText
get Form1.addsection.Caption
get Form1.properties.Caption
answer input "Abschnitt 2"
Form1.addsection_Click
ini Quillbay.ini Options Section2Name
answer msgbox no
Form1.deletesection_Click
close
