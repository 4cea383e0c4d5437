return {kind='cinematic',level='shifts/a.lua',camera={{time=0}},actors={}}
