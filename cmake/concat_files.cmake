# cmake -DOUTPUT=FILE "-DINPUTS=A|B|..." -P concat_files.cmake: writes the inputs one after the
# other into FILE (a build step that joins shared script parts with a file's own).
string(REPLACE "|" ";" inputs "${INPUTS}")
set(text "")
foreach(input ${inputs})
  file(READ ${input} part)
  string(APPEND text "${part}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
