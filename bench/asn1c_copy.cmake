# cmake -DIN=<module.asn> -DOUT=<copy.asn> -P asn1c_copy.cmake
#
# asn1c's copy of a module: every line that ends in the comment `-- asn1c: TEXT` becomes
# TEXT (an empty line when TEXT is empty), for the constructs asn1c 0.9.28 cannot compile;
# the peers' vectors were made with the same copy (tests/data/v2x/make_values.py).
file(READ ${IN} text)
string(REGEX REPLACE "[^\n]*--[ \t]*asn1c:[ \t]*([^\n]*)" "\\1" text "${text}")
file(WRITE ${OUT} "${text}")
