# Runs the Java shell against the library and checks what the process printed.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env STAGE_LOG_STDOUT=1 ${JAVA} -Xcheck:jni -Djava.awt.headless=true -cp ${CLASSES} com.vt.shell.LoadLibrary ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the JVM exited with ${rc}:\n${err}")
endif()
# CheckJNI reports on standard error; nothing may be there.
if(NOT err STREQUAL "")
  message(FATAL_ERROR "the JVM printed on standard error:\n${err}")
endif()
foreach(expected
    "native library loaded: Java VM and the app's class loader kept"
    "GooglePay Ownered Items 1!" "GooglePay Ownered Items 0!"
    "facebook login success with userid 1234" "facebook login failed"
    "called UploadImangCallback" "all natives called")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the output: ${expected}")
  endif()
endforeach()
foreach(forbidden "WARNING" "FATAL" "Exception" "token-value")
  string(FIND "${out}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "unexpected in the output: ${forbidden}")
  endif()
endforeach()
