# Runs the benchmarks FILTER names (a benchmark filter; a leading "-" names
# those it leaves) for a moment (BENCH, OUT) so none rots between real
# measurements: the run must end normally and no benchmark may report an error.
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.001 --benchmark_filter=${FILTER} --benchmark_out=${OUT}
                        --benchmark_out_format=json
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tavrino_bench ended with ${rc}")
endif()
file(READ ${OUT} json)
string(JSON count LENGTH "${json}" benchmarks)
if(count EQUAL 0)
  message(FATAL_ERROR "tavrino_bench ran no benchmark for ${FILTER}")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} name)
  string(JSON failed ERROR_VARIABLE none GET "${json}" benchmarks ${i} error_occurred)
  if(failed)
    string(JSON why ERROR_VARIABLE none GET "${json}" benchmarks ${i} error_message)
    message(FATAL_ERROR "benchmark ${name} failed: ${why}")
  endif()
endforeach()
message(STATUS "${count} benchmark runs")
