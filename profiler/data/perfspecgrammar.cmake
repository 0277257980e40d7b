# Run after bison on the perf metrics description grammar: bison's C++
# parser reserves its symbol stack in a constructor declared noexcept, so a
# failed allocation there would end the program instead of the parse. The
# constructor loses the noexcept; the build fails if bison's output changes
# so that the line is no longer found.
file(READ ${HEADER} text)
set(noexcept_line "stack (size_type n = 200) YY_NOEXCEPT")
string(FIND "${text}" "${noexcept_line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HEADER}: bison's stack constructor was not found; check perfspecgrammar.cmake")
endif()
string(REPLACE "${noexcept_line}" "stack (size_type n = 200)" text "${text}")
file(WRITE ${HEADER} "${text}")
