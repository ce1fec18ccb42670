# The hint of an empty section: shown over the empty area of a new bar,
# gone with the first button, back in a new section of its own.
start
get Form1.Hint
file notes.txt "hello"
drop buttonBG notes.txt
get Form1.Hint
answer input "Later"
addsection_Click
sectionButton_Click 1
get CurrentSection
get Form1.Hint
