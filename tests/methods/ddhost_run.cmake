# Runs ddhost run as a user would, on a state file of its own; called with -DDDHOST=<ddhost>
# and -DWORK=<a scratch folder>.

set(state "${WORK}/device.json")
set(input "${WORK}/input.txt")

function(run expected_status)
  execute_process(COMMAND ${DDHOST} run ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "ddhost run ${ARGN}: exit ${status}, expected ${expected_status}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text where)
  string(FIND "${${where}}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected on ${where}: ${text}\ngot:\n${${where}}")
  endif()
endfunction()

function(device parameters)
  file(WRITE "${state}" "{\"parameters\": {${parameters}}}\n")
endfunction()

file(MAKE_DIRECTORY "${WORK}")

# In SIMULATION mode each entered level is written; a refused one is asked again; the end of the
# input aborts and ends the run normally.
device("\"vh80_operating_mode\": 7")
file(WRITE "${input}" "12.5\n40\n3.25\n")
run(0 sim_level --input ${input} --device sim:${state})
expect("- type abort or press Ctrl-C to leave the method\nSIM. LEVEL [10.000 METER]: 12.5\n" out)
expect("- writes SIM. LEVEL = 12.500 METER\n- command 145 write_member_of_variable_array_with_unit: response code 0" out)
expect("vh97_simulation_level: 40 is out of range (must be between -10 and 35)\n" out)
expect("SIM. LEVEL [ 3.250 METER]: (end of input: abort)\n" out)
expect("sim_level ended by abort\n" out)
file(READ "${state}" saved)
expect("\"vh97_simulation_level\": 3.25" saved)

# German texts; calibration with the service code, its abort writes the empty calibration back.
device("\"vh89_security_locking\": 6839")
file(WRITE "${input}" "1500\nabort\n")
run(0 calib_current_20ma --input ${input} --lang de --device sim:${state})
expect("VH739 [1000]: 1500\n- schreibt VH739 = 1500\n- Kommando 137 write_member_of_service_variable_array: Antwortcode 0" out)
expect("- calib_current_20ma vom Benutzer abgebrochen\n- Abbruchmethode abort_calibration\n" out)
expect("- Kommando 145 write_member_of_variable_array_with_unit" out)
file(READ "${state}" saved)
expect("\"vh739_D_A_calibration_20mA\": 1500" saved)

file(WRITE "${state}" "{\"configuration_changed\": true}\n")
run(0 __QVS__ResetCCFMethod --input ${input} --device sim:${state} --frames)
expect("cmd 38" out)
expect("- command 38 reset_configuration_change_flag: response code 0\n" out)
file(READ "${state}" saved)
expect("\"configuration_changed\": false" saved)

# A locked calibration says why it did nothing; a refused range write ends tdt_watch through its
# own error branch, with status 1.
device("\"vh89_security_locking\": 0")
run(0 calib_current_4ma --input ${input} --device sim:${state})
expect("calib_current_4ma ended without doing its work: service access is closed: enter the access code in SECURITY LOCKING\n" out)
device("\"vh30_evaluation_mode\": 4, \"write_protect\": 1")
file(WRITE "${input}" "2.5\nok\n")
run(1 tdt_watch --input ${input} --device sim:${state})
expect("response code 7 (In write protect mode)\nIn write protect mode\nAborting method due to last error (2 s): ok\n- tdt_watch aborts itself\n" out)
device("\"vh30_evaluation_mode\": 4, \"write_protect\": 0")
file(WRITE "${input}" "2.5\nabort\n")
run(0 tdt_watch --input ${input} --device sim:${state})
expect("- command 145 write_member_of_variable_array_with_unit: response code 0" out)
expect("Please wait for Countdown:" out)

# Bad input.
run(2 Sim_Level --input ${input} --device sim:${state})
expect("no method named 'Sim_Level' (did you mean 'sim_level'" err)
run(2 sim_level --lang xx --device sim:${state})
expect("--lang: unknown language 'xx'" err)
run(2 sim_level --input ${WORK}/no-such-file --device sim:${state})
expect("--input: cannot read" err)
run(2 sim_level --device bus:1)
expect("unknown device 'bus:1'" err)
device("\"vh80_operating_mode\": 0")
file(WRITE "${input}" "ok\nlater\n")
run(2 sim_level --input ${input} --device sim:${state})
expect("--input: input line 2: a delay takes an empty line, 'ok' or 'abort', not 'later'" err)
