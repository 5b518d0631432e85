%% Erlang half of make_vectors.py (run with escript; the build never runs it).
%%
%% draw DIR SPEC OUT: in this one process, seeded first, draws values of the types SPEC lists
%% (file:consult terms {Module, Type, Count, Prefix}), leaves each OPTIONAL component out with
%% probability 1/2 and draws each BOOLEAN again, encodes each value (uper, from the modules
%% compiled into DIR) and decodes its own octets. One line per value:
%%   NAME MODULE TYPE UPER-HEX DECODED
%% where DECODED is the decoded value as a term (~w), or ERROR... when a step fails.
%% asn1ct:value/2 draws in a fresh process of its own seeded from the clock; to make a rerun
%% give the same values, this process opens the type database as that call does and calls its
%% drawing function asn1ct_value:from_type/2 itself.
%%
%% decode DIR IN OUT: IN holds {Name, Module, Type, Hex}; decodes each (uper) and prints
%%   NAME DECODED
%%
%% jer DIR IN OUT: IN holds {Name, Module, Type, Term}; DIR holds the modules compiled with the
%% jer rule; prints NAME JSON (or NAME - when the jer back end refuses the value).
%%
%% OPTIONAL components are named per SEQUENCE in SPEC too: {optional, [AllNames], [Optional]}
%% (the generator gives every component, so the map's keys name its type); and the UTF8String
%% components with a SIZE: {utf8, Name, Max} (the generator draws longer ones); and the message
%% types whose header the module fixes: {header, Type, ProtocolVersion, MessageId}.
-mode(compile).

main(["draw", Dir, Spec, Out]) ->
    code:add_patha(Dir),
    asn1_db:dbstart([Dir]),
    {ok, Terms} = file:consult(Spec),
    put(optional, maps:from_list([{lists:sort(All), Opt} || {optional, All, Opt} <- Terms])),
    put(utf8, maps:from_list([{Name, Max} || {utf8, Name, Max} <- Terms])),
    put(header, maps:from_list([{T, {V, I}} || {header, T, V, I} <- Terms])),
    {seed, Seed} = lists:keyfind(seed, 1, Terms),
    rand:seed(exsss, Seed),
    Lines = [draw(M, T, P, I) || {M, T, N, P} <- Terms, is_list(P), I <- lists:seq(1, N)],
    ok = file:write_file(Out, Lines);
main(["decode", Dir, In, Out]) ->
    code:add_patha(Dir),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [[N, "\t", dec(M, T, binary:decode_hex(list_to_binary(H))), "\n"]
                               || {N, M, T, H} <- Items]);
main(["jer", Dir, In, Out]) ->
    code:add_patha(Dir),
    {ok, Items} = file:consult(In),
    ok = file:write_file(Out, [[N, "\t", jer(M, T, V), "\n"] || {N, M, T, V} <- Items]).

draw(M, T, Prefix, I) ->
    V = header(T, fix(asn1ct_value:from_type(M, T))),
    Name = io_lib:format("~s-~3..0w", [Prefix, I]),
    case catch M:encode(T, V) of
        {ok, B} -> [Name, "\t", atom_to_list(M), "\t", atom_to_list(T), "\t", binary:encode_hex(B), "\t",
                    dec(M, T, B), "\n"];
        E -> [Name, "\t", atom_to_list(M), "\t", atom_to_list(T), "\tERROR\t", flat(E), "\n"]
    end.

dec(M, T, B) ->
    case catch M:decode(T, B) of
        {ok, V} -> io_lib:format("~w", [V]);
        E -> ["ERROR", flat(E)]
    end.

jer(M, T, V) ->
    case catch M:encode(T, V) of
        {ok, J} when is_binary(J) -> J;
        E -> io:format(standard_error, "~s: ~s~n", [T, flat(E)]), "-"
    end.

flat(E) -> re:replace(io_lib:format("~0p", [E]), "\\s", "", [global]).

fix(M) when is_map(M) ->
    Opt = maps:get(lists:sort(maps:keys(M)), get(optional), []),
    Kept = maps:filter(fun(K, _) -> not lists:member(K, Opt) orelse rand:uniform(2) =:= 1 end, M),
    maps:map(fun(K, X) when is_binary(X) -> cut(X, maps:get(K, get(utf8), none));
                (_, X) -> fix(X)
             end, Kept);
fix(L) when is_list(L) -> [fix(X) || X <- L];
fix({A, X}) when is_atom(A) -> {A, fix(X)};
fix(true) -> rand:uniform(2) =:= 1;  % the generator draws every BOOLEAN as true
fix(X) -> X.

%% A message whose header the module fixes (protocolVersion, messageId) gets those values.
header(T, #{header := H} = V) ->
    case maps:get(T, get(header), none) of
        {Version, Id} -> V#{header := H#{protocolVersion := Version, messageId := Id}};
        none -> V
    end;
header(_, V) -> V.

%% A UTF8String with a SIZE of at most Max characters.
cut(B, none) -> B;
cut(B, Max) -> unicode:characters_to_binary(lists:sublist(unicode:characters_to_list(B), Max)).
