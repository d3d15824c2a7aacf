' Threshold: makes the page black and white at a level taken from its histogram, so faint or
' tinted codes stand out from the paper.
Option Explicit
Dim oTools
Set oTools = VxServer.CreateTools()

Sub Enhance()
    Set oTools.Image = Proc.xImage
    oTools.Threshold 0
End Sub
