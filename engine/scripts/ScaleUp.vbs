' ScaleUp: doubles the page's size so small print (narrow bars, small 2-D modules) gets more
' pixels per module. The page processor scales the positions found back to the page as read.
Option Explicit
Dim oTools
Set oTools = VxServer.CreateTools()

Sub Enhance()
    Set oTools.Image = Proc.xImage
    oTools.Scale 200, 200
End Sub
