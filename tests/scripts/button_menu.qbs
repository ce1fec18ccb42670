# The button menu, fonts and colours through the dialogs' scripted answers:
# each edit rewrites its one record, fonts reach the controls, and a colour
# stays with its section.
file Quillbay.ini "[Options]\r\nEnableSound=0\r\nEnableColors=1\r\nSectionNum=2\r\n[Buttons]\r\nButton1=/usr/bin/editor\xFF1\xFFEdit files\xFFEditor of texts\xFF\r\nButton2=/usr/bin/viewer\xFF1\xFFView\xFFViewer\xFF/icons/custom.png\r\nButton3=/usr/bin/other\xFF2\xFF\xFFOther\xFF\r\n"
start
buttonObj_MouseDown 0 2 0 0 0
answer input "Opens the editor"
tooltip_Click
ini Quillbay.ini Buttons Button1
get buttonObj(0).Caption
answer input Notes
addbuttontext_Click
ini Quillbay.ini Buttons Button1
buttonObj_MouseDown 1 2 0 0 0
deltip_Click
ini Quillbay.ini Buttons Button2
answer file /usr/share/icons/hicolor/48x48/apps/viewer.png
icon_Click
get buttonObj(1).Picture
reseticon_Click
ini Quillbay.ini Buttons Button2
get buttonObj(1).Picture
answer font "Liberation Serif" 8.5 -1 0
bFont_Click
get bFontSize
get buttonObj(0).FontName
get buttonObj(0).FontSize
get buttonObj(0).FontBold
get buttonObj(200).FontName
answer font "Liberation Sans" 7.5 0 1
fonts_Click
get sFontName
get sFontSize
get sectionButton(0).FontBold
get sectionButton(1).FontBold
get sectionButton(1).FontItalic
buttonBG_MouseDown 2 0 0 0
answer color 255
colors_Click 0
get SectionColor(1)
get buttonBG.BackColor
answer color cancel
colors_Click 0
get SectionColor(1)
buttonObj_MouseDown 0 2 0 0 0
answer msgbox no
deleteall_Click
get ButtonCount
answer msgbox yes
deleteall_Click
get ButtonCount
ini Quillbay.ini Buttons Button1
ini Quillbay.ini Buttons Button2
