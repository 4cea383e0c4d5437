return {sections={{names={'a'}}}, dedication={en='x'}}
