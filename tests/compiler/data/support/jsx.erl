%% jsx.erl - the two functions of a JSON library that Erlang/OTP's JER back end calls
%% (encode/1, decode/2), enough to make the expected texts of the JER tests: no whitespace,
%% the escapes JSON requires (\" \\ \b \f \n \r \t, \u00XX for other control characters and
%% DEL), every other character as its UTF-8 octets.
-module(jsx).
-export([encode/1, decode/2]).

encode(T) -> iolist_to_binary(enc(T)).

enc(true) -> <<"true">>;
enc(false) -> <<"false">>;
enc(null) -> <<"null">>;
enc(I) when is_integer(I) -> integer_to_binary(I);
enc(B) when is_binary(B) -> [$", str(B), $"];
enc(A) when is_atom(A) -> enc(atom_to_binary(A, utf8));
enc(M) when is_map(M) -> obj(maps:to_list(M));
enc([{_, _} | _] = L) -> obj(L);
enc([{}]) -> <<"{}">>;
enc(L) when is_list(L) -> [$[, lists:join($,, [enc(E) || E <- L]), $]].

obj(Pairs) -> [${, lists:join($,, [[enc(key(K)), $:, enc(V)] || {K, V} <- Pairs]), $}].

key(K) when is_atom(K) -> atom_to_binary(K, utf8);
key(K) -> K.

str(B) -> [esc(C) || <<C/utf8>> <= B].

esc($") -> <<"\\\"">>;
esc($\\) -> <<"\\\\">>;
esc($\b) -> <<"\\b">>;
esc($\f) -> <<"\\f">>;
esc($\n) -> <<"\\n">>;
esc($\r) -> <<"\\r">>;
esc($\t) -> <<"\\t">>;
esc(C) when C < 16#20; C =:= 16#7f -> io_lib:format("\\u~4.16.0b", [C]);
esc(C) -> <<C/utf8>>.

decode(_, _) -> erlang:error(not_needed).
