# make_corpus_oer_x696.py - writes the seed corpus of fuzz_oer_x696 (fuzz/corpus/fuzz_oer_x696/).
# Mirrors the target's input layout: op count and layer, three octets per op, the encoding.
# The tables below are the target's; find() picks the parameter octets of a constraint.
# Run from the top of the tree: python3 fuzz/make_corpus_oer_x696.py
import os
S=[-2**63,-2**31-1,-2**31,-32769,-32768,-129,-128,-1,0,1,5,127,128,255,256,32767,65535,65536,2**31-1,2**32-1,2**32,2**63-1]
Z=[0,1,2,3,4,7,8,9,16,63,64,65,100,127,128,255,256,1000,0xffffffff]
R=[0,1,2,3,8,9,16,64,127,128,300,1000,9000]
K=['length','int','uint','semi_int','semi_uint','unconstrained','int_ext','boolean','enumerated','bit_string','octet_string','ia5','visible','numeric','utf8','preamble','ext_bitmap','count','choice_tag','open_type','end','printable','bmp','universal','from']
def op(a,b):
    lb,ub=S[a%len(S)],S[b%len(S)]
    if not a&0x80 and lb>ub: lb,ub=ub,lb
    slb=Z[a%len(Z)]; sub=slb if b&0x80 else Z[b%len(Z)]
    if slb>sub: slb,sub=sub,slb
    return dict(lb=lb,ub=ub,slb=slb,sub=sub,sext=(a>>6)&1,ext=a&1,nopt=b,room=R[(a>>3)%len(R)])
def find(minroom=0, **want):
    for a in range(256):
        for b in range(256):
            o=op(a,b)
            if o['room']>=minroom and all(o[k]==v for k,v in want.items()): return a,b
    raise Exception(want)
seeds=[]
def add(name, ops, enc, cpp=False, lenient=False):
    head=bytes([(len(ops)-1)|(0x80 if cpp else 0)|(0x40 if lenient else 0)])
    for k,(a,b) in ops: head+=bytes([K.index(k),a,b])
    if cpp: enc += ' 00'  # the C++ reader binds 8 x its span: one octet to spare
    seeds.append((name, head+bytes.fromhex(enc.replace(' ',''))))
z=(0,0)
add('length-128',[('length',z)],'8180')
add('length-65536',[('length',z)],'83010000',cpp=True)
add('int-signed-byte',[('int',find(lb=-128,ub=127))],'fe')
add('int-unsigned-4',[('int',find(lb=0,ub=65536))],'00000001')
add('int-64',[('int',find(lb=-2**63,ub=2**63-1))],'fffffffffffffffe',cpp=True)
add('uint-8',[('uint',(9,9))],'ffffffffffffffff')
add('semi',[('semi_int',z)],'020400')
add('unconstrained',[('unconstrained',z),('unconstrained',z)],'03800000 02ff01')
add('int-ext',[('int_ext',z)],'0200c8')
add('boolean',[('boolean',z),('boolean',z)],'ff01')
add('enumerated',[('enumerated',z),('enumerated',z),('enumerated',z)],'7f 820080 81ff')
octs=find(minroom=300,slb=0,sub=0xffffffff,sext=0)
add('octets',[('octet_string',octs)],'021234')
add('octets-long-length',[('octet_string',octs)],'820002 1234',cpp=True)
fixed3=find(minroom=16,slb=3,sub=3,sext=0)
add('octets-fixed',[('octet_string',fixed3),('ia5',fixed3)],'123456 666f6f')
add('bits',[('bit_string',octs)],'020440')
add('bits-fixed-9',[('bit_string',find(minroom=16,slb=9,sub=9,sext=0))],'1280')
add('strings',[('ia5',octs),('visible',octs),('numeric',octs),('utf8',octs)],'03666f6f 03666f6f 03313233 06c3a5c3a4c3b6')
add('preamble-ext',[('preamble',find(ext=1,nopt=8))],'ff80')
add('preamble-70',[('preamble',find(minroom=16,ext=1,nopt=70))],'7f'+'ff'*7+'fe',cpp=True)
add('bitmap',[('ext_bitmap',find(minroom=16)),('open_type',z)],'020780 01ff')
add('count',[('count',z),('count',z)],'0102 0203e8')
add('tags',[('choice_tag',z),('choice_tag',z),('choice_tag',z),('choice_tag',z)],'be 7f3f ff8743 bf818000')
add('choice-ext',[('choice_tag',z),('open_type',z)],'82 03 0203e8',cpp=True)
add('sequence',[('preamble',find(ext=1,nopt=0)),('boolean',z),('ext_bitmap',find(minroom=16)),('open_type',z)],'80 ff 020780 01ff')
# The end of the encoding, reached and not, and the non-minimal forms of lenient reading.
add('end-reached',[('boolean',z),('end',z)],'ff')
add('end-octets-left',[('boolean',z),('end',z)],'ff00')
add('end-empty',[('end',z)],'',cpp=True)
add('lenient-length',[('length',z),('count',z)],'8105 820003',lenient=True)
add('lenient-integers',[('semi_int',z),('unconstrained',z),('enumerated',z)],'020005 03ffff80 820005',lenient=True)
add('lenient-strings-cpp',[('octet_string',octs),('open_type',z),('end',z)],'81021234 8101ff',cpp=True,lenient=True)
add('strict-refuses-lenient-form',[('length',z)],'8105')
# The known-multiplier strings of 1, 2 and 4 octets a character, and FROM alphabets (the
# second parameter picks one: 0 IA5 A-Z, 1 Printable hex digits, 2 BMP " ".."~", 3 Universal "A" | U+1F600).
add('charstrings',[('printable',octs),('bmp',octs),('universal',octs)],'03 41207a 04 4e000041 04 0001f600')
def find_from(n):  # unbounded, room for 300 octets, the second parameter n modulo 4
    for b in range(n,256,4):
        try: return find(minroom=300,slb=0,sub=0xffffffff,sext=0,nopt=b)
        except Exception: pass
    raise Exception(n)
fr=[find_from(n) for n in (0,1,2,3)]
add('charstrings-from',[('from',fr[0]),('from',fr[1]),('from',fr[2]),('from',fr[3])],'02 4142 02 4630 02 007e 08 00000041 0001f600')
add('charstrings-from-cpp',[('from',fr[2]),('from',fr[3])],'04 00200041 04 0001f600',cpp=True)
add('charstrings-outside-from',[('from',fr[0])],'02 4161')
add('charstrings-odd-octets',[('bmp',octs)],'03 004800')
d='fuzz/corpus/fuzz_oer_x696'
os.makedirs(d,exist_ok=True)
for n,b in seeds: open(os.path.join(d,n),'wb').write(b)
print(len(seeds))
