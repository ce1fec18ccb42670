# Edit mode on a bar of two sections: a button dragged onto another of its
# section, a section dragged onto the other; closing saves the moved buttons.
file Quillbay.ini "[Options]\r\nEnableSound=0\r\nSectionNum=2\r\nSection1Name=Work\r\nSection2Name=Play\r\n[Buttons]\r\nButton1=/bin/a\xFF1\xFF\xFFaa\xFF\r\nButton2=/bin/b\xFF1\xFF\xFFbb\xFF\r\nButton3=/bin/c\xFF2\xFF\xFFcc\xFF\r\n"
start
reOrgBut_Click
get EditMode
get buttonObj(0).DragMode
get reOrgBut.Caption
buttonObj_MouseDown 0 1 0 0 0
buttonObj_MouseUp 0 1 0 0 0
drag buttonObj(1) buttonObj(0)
get ButtonsMoved
drag sectionButton(1) sectionButton(0)
get SectionName(0)
get CurrentSection
get ButtonText(0)
close
cat Quillbay.ini
