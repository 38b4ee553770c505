# The sasm tool end to end: assemble a source, disassemble the file, assemble that again; a bad
# source fails with status 1.
if(TARGET sasm)
    add_test(NAME Sasm.ToolRoundTripsAFile
        COMMAND ${CMAKE_COMMAND} -DSASM=$<TARGET_FILE:sasm>
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/script/sasm_tool_check.sasm
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/sasm_tool_check
            -P ${CMAKE_CURRENT_SOURCE_DIR}/script/sasm_tool_check.cmake)
endif()

# The sample game's scripts name only pictures, sounds and scripts that its build makes, and give
# every message a read flag of its own (no message id is set twice); the check fails on scripts that
# name what is not there or set an id twice.
if(TARGET sample_game)
    add_test(NAME SampleGame.ScriptsNameOnlyFilesOfTheGameAndSetEachMessageIdOnce
        COMMAND ${CMAKE_COMMAND} -DSCRIPTS=${CMAKE_SOURCE_DIR}/sample/scripts -DASSETS=${CMAKE_BINARY_DIR}/sample/assets
            -P ${CMAKE_CURRENT_SOURCE_DIR}/script/sample_scripts_check.cmake)
    add_test(NAME SampleGame.ScriptsCheckFailsOnAMissingNameAndAnIdSetTwice
        COMMAND ${CMAKE_COMMAND} -DSCRIPTS=${CMAKE_CURRENT_SOURCE_DIR}/script/scripts_check_bad
            -DASSETS=${CMAKE_BINARY_DIR}/sample/assets -P ${CMAKE_CURRENT_SOURCE_DIR}/script/sample_scripts_check.cmake)
    set_tests_properties(SampleGame.ScriptsCheckFailsOnAMissingNameAndAnIdSetTwice PROPERTIES
        PASS_REGULAR_EXPRESSION
        "bad.sasm:3: LoadBg 1, \"bmp.*nowhere.bmp\".*bad.sasm:4: JumpScript \"nowhere.s\".*bad.sasm:5: LoadCharBase 0.*twice.sasm:7: SetMessageId 7, first at twice.sasm:3.*twice.sasm:9: SetMessageId 8, first at twice.sasm:5.*01_1000z.sasm:2: Message")
endif()
