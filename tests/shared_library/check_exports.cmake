# The dynamic symbols the library defines: exactly JNI_OnLoad and the natives of the Java contract.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[ \t][TtWw] [^\n]+" lines "${out}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t][TtWw] " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected
  JNI_OnLoad
  Java_com_mevo_texas_AmazonS3Adapter_UploadImangCallback
  Java_com_mevo_texas_FacebookAdapter_loginResult
  Java_com_mevo_texas_FacebookAdapter_newMeRequestResult
  Java_com_mevo_texas_FacebookAdapter_newMyFriendsRequestResult
  Java_com_mevo_texas_FacebookAdapter_newToken
  Java_com_mevo_texas_billing_Billing_nativeConsume
  Java_com_mevo_texas_billing_Billing_nativeNotifyItems
  Java_com_mevo_utils_ImageCrop_onImageSaved)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
