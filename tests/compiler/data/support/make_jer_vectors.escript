#!/usr/bin/env escript
%% make_jer_vectors.escript - writes jer.vec, the JER texts Erlang/OTP's asn1 (jer back end)
%% gives for the values of test_jer_vectors.cpp, one "name<TAB>type<TAB>json" line each.
%% Run from this directory: escript make_jer_vectors.escript (needs erlc; uses jsx.erl here).
-mode(compile).

main(_) ->
    Dir = filename:join("/tmp", "asn1gen_jer_vectors"),
    ok = filelib:ensure_dir(filename:join(Dir, "x")),
    {ok, _} = compile:file("jsx.erl", [{outdir, Dir}]),
    ok = asn1ct:compile("SupportHand.asn", [jer, maps, {outdir, Dir}]),
    true = code:add_patha(Dir),
    Lines = [line(Name, Type, Value) || {Name, Type, Value} <- values()],
    ok = file:write_file("jer.vec", ["# JER of SupportHand.asn values, from Erlang/OTP asn1 (jer, maps)",
                                     " through jsx.erl; made by make_jer_vectors.escript\n" | Lines]).

line(Name, Type, Value) ->
    {ok, Json} = 'SupportHand':encode(Type, Value),
    [atom_to_list(Name), $\t, atom_to_list(Type), $\t, Json, $\n].

rec(A, C, E) -> #{a => A, c => C, d => 'NULL', e => E}.

values() ->
    [{rec_defaults, 'Rec', rec(1, "x", 7)},
     {rec_full, 'Rec', (rec(16383, "y\"\\", 0))#{b => true}},
     {recs, 'Recs', [rec(0, "x", 7), (rec(1, "", 9))#{b => false}, rec(2, "abcd", 7)]},
     {ext_group, 'Ext', #{a => 1, c => 7, d => false}},
     {ext_all, 'Ext', #{a => 7, b => true, c => 100}},
     {pick_i, 'Pick', {i, 5}},
     {pick_s, 'Pick', {s, "a\n"}},
     {pick_n, 'Pick', {n, 'NULL'}},
     {pick_q, 'Pick', {q, #{z => true}}},
     {pick_e, 'Pick', {e, blue}},
     {speeds, 'Speeds', [1, 2, 16383]},
     {speeds_empty, 'Speeds', []},
     {loose, 'Loose', [low, high, top]},
     {color, 'Color', green},
     {level_top, 'Level', top},
     {flags, 'Flags', <<2#101000110001:12>>},
     {bits_3, 'Bits', <<2#101:3>>},
     {bits_16, 'Bits', <<16#ABCD:16>>},
     {data, 'Data', <<1, 2, 254>>},
     {data_empty, 'Data', <<>>},
     {id, 'Id', <<1, 2, 3, 4>>},
     {name_escapes, 'Name', "a\"\\/\n\t"},
     {name_controls, 'Name', [1, 31, 127]},
     {digits, 'Digits', "12 3"},
     {hex, 'Hex', "09AF"},
     {text, 'Text', <<"h", 16#e9/utf8, 16#20ac/utf8>>},
     {delta_low, 'Delta', -131071},
     {wide64_min, 'Wide64', -9223372036854775808},
     {wide64_big, 'Wide64', 9223372036854775807},
     {empty, 'Empty', #{}},
     {vis, 'Vis', "x y~"},
     {pair, 'Pair', #{y => true, x => 3}},
     {bag, 'Bag', [3, 1, 3]},
     {marks, 'Marks', [a, c]},
     {octet, 'Octet', <<16#A5>>}].
