# Writes a text for the Windows package with CR LF line ends, for Notepad.
# usage: cmake -DINPUT=FILE -DOUTPUT=FILE [-DMANDOC=mandoc] -P windows_text.cmake
# With MANDOC, INPUT is a manual page and the text is mandoc's plain rendering of it.
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T ascii -O width=78 ${INPUT}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mandoc could not render ${INPUT}")
  endif()
  # The terminal rendering marks bold and underline by overstriking: keep the letters alone.
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
